#pragma once
// The fields of the shared state block that start-up gives their start values.
// Host text is bytes (QByteArray); settings, names and paths are QString.
#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVector>
#include <array>

// A font description, kept free of QtGui so the state block stays plain.
struct FontSpec {
    QString face;
    double size = 0;
    bool bold = false;
};

struct AppState {
    // Item stores of the screen model and of the host-screen controls. Keys are
    // "slot:name", "slot:n" or "grid:row:col".
    QHash<QByteArray, int> dimindex;
    QHash<QByteArray, int> reverseindex;
    QHash<QByteArray, int> normalindex;
    QHash<QByteArray, QByteArray> dimitems;
    QHash<QByteArray, QByteArray> reverseitems;
    QHash<QByteArray, QByteArray> displayitems;
    QHash<QByteArray, double> boxheight;
    QHash<QByteArray, double> boxleft;
    QHash<QByteArray, double> boxtop;
    QHash<QByteArray, double> boxwidth;
    QSet<int> dimloaded;
    QSet<int> normalloaded;
    QSet<int> reverseloaded;
    QSet<int> linkloaded;
    QSet<int> imageloaded;
    QHash<QByteArray, QByteArray> gridcells;
    QHash<QByteArray, QByteArray> itemlist;
    QHash<QByteArray, QByteArray> displaylist;

    // Line drawing: rows 0..2, columns 0..18; row 1 the CP437 code, row 2 the Wyse code.
    std::array<std::array<int, 19>, 3> linedrawtable{};
    FontSpec largefont;
    FontSpec smallfont;
    std::array<QByteArray, 25> fkeydefault;          // 0 unused, 1..24
    std::array<std::array<int, 3>, 101> attrpalette{}; // [style][1]=back, [style][2]=fore

    // screen and layout
    int reservedheight = 0;
    float fontstep = 0;
    int rowoffset = 0;
    int scaleflag = 0;
    int screencolumns = 0;
    int shownscreen = 0;
    int popupscreen = 0;
    int popupbase = 0;
    int rendering = 0;
    int resizing = 0;
    int unloadstate = 0;
    std::array<QByteArray, 53> screennames;

    // session
    int sessionnumber = 0;
    QString account;
    QString hostsession;
    QByteArray captiontext;
    int hostversion = 0;
    QString profilename;

    // receive and parse
    int receiveidle = 0;
    int CHECKZZ = 0;
    QByteArray typeahead;
    int printing = 0;
    int printtransparent = 0;
    int recdcount = 0;
    int termecho = 0;
    bool MENUSON = false;
    bool DATAON = false;
    int operatorsent = 0;

    // input fields
    QByteArray fieldcounter;
    QByteArray lastanswered;
    int inputopen = 0;
    int uppercaseinput = 0;
    int skipimageclick = 0;
    int skiplistclick = 0;
    int downlinefeed = 0;

    // dashboard and lookups
    QByteArray lookupcustomer;
    int prodloaded = 0;
    int salesloaded = 0;
    int custloaded = 0;
    int vendloaded = 0;
    int prodpanewidth = 0;
    int prodpaneheight = 0;
    QString operatorref;

    // host services
    int docchanged = 0;
    int scanbusy = 0;
    int uploadresult = 0;

    // diagnostics
    int debugon = 0;
    QByteArray logprefix;
    int erroranswer = 0;
    QByteArray startuplog;

    // keep-alive interval in ms; 0 is off
    double keepalive = 0;

    // folders and files (absolute paths)
    QString reportsfolder;
    QString workfolder;
    QString programfiles;
    QString docsfolder;
    QString dsnfile;
    QString debugfolder;
    QString debugfile;
    quintptr desktopwindow = 0;

    // from the settings and the later steps of Main
    QString hostuser;
    QString hostpassword;
    QString odbcuser;
    QString odbcpassword;
    QString operatorcode;
    int dashdefault = 0;
    int guimode = 0;
    int termrows = 0;
    QString hostprotocol;
    int hostport = 0;
    QString docpath;
    QString upgradepath;
    QString signaturepath;
    QString skinpath;
    QStringList skinpaths;
    int tanskinindex = 0;
    int blueskinindex = 0;
    int whiteskinindex = 0;
    int mousereport = 0;
    QString loginstyle;
    int loginstate = 0;  // -1 failed, 0..4 login steps, 5 logged in
    int dockterminal = 0;

    // from autosetup.ini (empty: not given; see app/autosetup.h)
    QString autohostname;
    QString autousername;
    QString autopassword;
    QString autoport;
    QString autoprotocol;
    QString autoaccount;
    QString autooperator;
    QString autooperatorpassword;
    QString autologinstyle;
    QString autodashmode;
};
