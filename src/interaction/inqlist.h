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
