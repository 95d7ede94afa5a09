#pragma once
// The panels inside the application window that host commands fill: the context help
// box YarContext with its list HELPBOX and header contexthead, the error panel
// ErrorPANEL and the popup frame popupframe. Each is Dataform's control of that name.
class QListWidget;
class QPushButton;
class QWidget;

QWidget* yarContextBox();
QListWidget* contextHelpList();
QPushButton* contextHeadButton();
QPushButton* errorPanel();
QWidget* popupFrame();
