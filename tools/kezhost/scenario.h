#pragma once
// Scenario scripts: one step a line, arguments are bare words or "quoted texts", both with
// the escapes \xNN \r \n \t \e \0 \\ \" ; "#" starts a comment line.
//
//   send ARG...              send the bytes as they are (no Telnet doubling)
//   expect ARG               the next bytes received must be exactly these
//   expect-until TERM [ARG]  read through TERM; with ARG, what came before TERM must equal ARG
//   expect-close             wait until the client closes the link
//   wait MS                  pause
//   timeout SECONDS          time limit of each following wait (default --step-seconds)
//   close                    close the link; the scenario has passed
//   negotiate                the host's Telnet negotiation (DO TTYPE, WILL ECHO, WILL SGA)
//   expect-ttype NAME        the terminal type the client announced must be NAME
//   login [UNIX|NT|NONE]     the login dialogue with the user table (default: --login)
//   demo                     hand the link to the demo application
//   shell                    hand the link to the plain command prompt
// A failed step stops kezhost with exit code 1 and shows expected and received bytes.

#include <QByteArray>
#include <QString>
#include <QVector>

namespace kezhost {

struct ScenarioStep {
    enum Kind { Send, Expect, ExpectUntil, ExpectClose, Wait, Timeout, Close, Negotiate, ExpectTtype, Login, Demo, Shell };
    Kind kind = Send;
    QByteArray a;        // send/expect bytes, expect-until terminator, expect-ttype name, login style
    QByteArray b;        // expect-until: the bytes expected before the terminator
    bool hasB = false;
    int number = 0;      // wait: ms; timeout: seconds
    int line = 0;        // line in the file (0 for built-in programs)
};

class Scenario {
public:
    bool load(const QString& path, QString* error);
    bool parse(const QByteArray& text, const QString& name, QString* error);

    QString name;
    QVector<ScenarioStep> steps;

    static bool unescape(const QByteArray& word, QByteArray* out);
    static QString kindName(ScenarioStep::Kind kind);
};

} // namespace kezhost
