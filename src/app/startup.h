#pragma once
// Start-up: the splash window Logo (the program's first window, a child of the frame
// Kez) whose timer runs Main once, 1.5 s after it loaded; Main takes the program from
// the settings to the point from which everything runs from events.
#include <QWidget>
#include <functional>

class QLabel;
class QTimer;

class Logo : public QWidget {
    Q_OBJECT
public:
    explicit Logo(QWidget* parent = nullptr);

    QWidget* Picture1 = nullptr;
    QLabel* Label1 = nullptr;  // "Kez-Vo"
    QLabel* Label2 = nullptr;  // the maker's credit line
    QTimer* Timer1 = nullptr;

    // Runs Main (once per run) and unloads the splash.
    void Timer1_Timer();
    void Form_Load();
};

// Opens the splash (and with it the frame).
Logo& logo();
bool logoLoaded();
void unloadLogo();

// The program's command line (the arguments joined by blanks).
void setCommandLine(const QString& text);
QString commandLine();

// The start-up sequence. Runs its steps only the first time it is called in a run.
void Main();
int mainRunCount();
// Tests: lets Main run again (and forgets an end request).
void resetMainGuard();

// The program is ending: an accepted upgrade or start-up itself asked for the end
// (requestProgramEnd), or the frame's close routine runs (unloadstate 2). Main ends at its
// next step and the splash does not start it.
void requestProgramEnd();
bool programEnding();

class QApplication;
// Names the program and makes the frame's close routine the only way it ends.
void configureApplication(QApplication& app);

// What start-up reaches outside: the link's connection step and the end of the
// program (tests replace them).
struct StartupHooks {
    std::function<int(int)> openTelnetConnection;
    std::function<void(int)> endProgram;
};
StartupHooks& startupHooks();
void resetStartupHooks();
