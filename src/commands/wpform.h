#pragma once
// The document window wpform: a text file of the PC that the host names (command T D),
// in the editor wpbox, with an Insert menu of special characters. It comes up above the
// other windows and stays there until the operator works in its editor.
//
// It edits text files only: a file with NUL bytes or over the size limit opens empty.
// A text file is read as UTF-8 when it is valid UTF-8, else as Windows-1252, and is
// written back the same way (with its CR LF line ends kept) when the operator answers
// Yes to "Save <caption> ?"; a window without a text file asks where to save.
#include <QMainWindow>

class QMenu;
class TextEditBox;

class wpform : public QMainWindow {
    Q_OBJECT
public:
    explicit wpform(QWidget* parent = nullptr);

    TextEditBox* wpbox = nullptr;
    QMenu* Insert = nullptr;

    // The file the editor holds (empty: none, or a file that is not text).
    QString documentPath() const { return path; }
    // Loads the file into the editor (empty when it is not text) and takes it as the
    // document.
    void loadDocument(const QString& file);
    // The answer to "Save <caption> ?" with Yes, No and Cancel, and the saving that Yes
    // asks for; false means Cancel (also a cancelled save dialog or a failed write).
    bool askSave();
    // Closing by the program: no question.
    void unload();

    // Stays above the other windows (or stops), without moving or resizing.
    void setTopmost(bool on);
    bool topmost() const;

    // The editor's size rule of load and resize.
    void Form_Resize();

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool save();
    void insertCode(int code);
    void editorTouched();

    QString path;
    bool utf8 = false;
    bool bom = false;
    bool crlf = false;
    bool programClose = false;
};

// The window, created on first use; wpformIfLoaded gives nullptr while there is none.
wpform& wpformLoad();
wpform* wpformIfLoaded();
