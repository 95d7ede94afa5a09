#pragma once
// The inquiry list on Dataform's application window: the panel inqlistpanel with the
// header button inqlisthdr and the list box inqlist.
class QListWidget;
class QPushButton;
class QWidget;

struct InquiryPanel {
    QWidget* panel = nullptr;
    QPushButton* header = nullptr;
    QListWidget* list = nullptr;
};

// The panel of Dataform; made (hidden) on AppWind when the window has none. All
// members are null while there is no application window.
InquiryPanel inquiryPanel();
// Whether the panel is there and not hidden; hides it when it is there.
bool inquiryShown();
void hideInquiry();

// The list's answers. inqlistsend hides the panel, clears listactive and sends the
// text through senddata.
#include <QByteArray>
void inqlistsend(const QByteArray& text);
// Double-click: skiplistclick set; a blank-started line answers the index before it.
void INQLIST_DBLCLICK();
// Enter (the selected index), F2 (CR), F3 ("INSERT"), F8 ("-1"); other keys nothing.
void inqlist_Keydown(int keyCode, int shift);
// The answer of F2, F3 and F8 to the list (empty for other keys); the input fields
// give the same answers while the list is shown.
QByteArray inquiryKeyAnswer(int keyCode);
// The number a pick of line index answers: the double-click takes one less for a
// line that starts with a blank; Enter takes the index as it is.
int inquiryAnswerNumber(int index, bool blankStarted, bool doubleClick);
