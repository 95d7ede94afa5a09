#include "shell/barlayouts.h"

#include "platform/commandbars/commandbars.h"

namespace {

struct Cmd {
    int id;
    const char* key;
    const char* caption;
    const char* tooltip;  // nullptr: the caption
};

// The function keys F1..F10 of bar 1.
constexpr Cmd functionKeys[] = {
    {1022, "ID_HELP", "Help      ", "Click for Help"},
    {1020, "ID_OKEND", "Ok/End    ", "Click to Submit"},
    {1021, "ID_INSERT", "Insert    ", "Click to Add/Insert"},
    {1023, "ID_DELETE", "Delete    ", "Click to Delete"},
    {1024, "ID_PREV", "Prev      ", "Click for the Previous Screen"},
    {1025, "ID_NEXT", "Next      ", "Click for the Next Screen"},
    {1026, "ID_INQUIRY", "Inquiry  ", "Click for Inquiry"},
    {1027, "ID_CANCEL", "Cancel    ", "Click to Exit without Saving"},
    {1028, "ID_OFF", "Off       ", "Click to Logout of Kez"},
    {1029, "ID_POPUP", "Popup     ", "Click for your Popup Menu"},
};

// The front end's own commands and the menu's popups.
constexpr Cmd commands[] = {
    {1031, "ID_SPECKEY", "SpecKey12", nullptr},
    {1036, "ID_FILE", "File", nullptr},
    {1037, "ID_OPEN", "Open Session", nullptr},
    {1039, "ID_SAVE", "Save", nullptr},
    {1040, "ID_SAVESESSIONAS", "Save Session As", nullptr},
    {1041, "ID_PRINTSCREEN", "Print Screen", nullptr},
    {1042, "ID_PRINTSCREENASTEXT", "Print Screen As Text", nullptr},
    {1043, "ID_PRINTSETUP", "Print Setup", nullptr},
    {1044, "ID_COPYSCREENTOCLIPBOARD", "Copy Screen To Clipboard", nullptr},
    {1045, "ID_EXIT", "Exit", nullptr},
    {1046, "ID_EDIT", "Edit", nullptr},
    {1047, "ID_SETTINGS", "Settings", nullptr},
    {1048, "ID_RESET", "Reset", nullptr},
    {1049, "ID_TOOLS", "Tools", nullptr},
    {1050, "ID_MODE", "Mode", nullptr},
    {1051, "ID_STANDARDFUNCTIONS", "Standard Functions", nullptr},
    {1052, "ID_SPECIALFUNCTIONS", "Special Functions", nullptr},
    {1053, "ID_COPY", "Copy", nullptr},
    {1054, "ID_PASTE", "Paste", nullptr},
    {1055, "ID_COPYTERMINALHISTORYTOCLIPBOARD", "Copy Terminal History to Clipboard", nullptr},
    {1056, "ID_CONNECTIONSETTINGS", "Connection Settings", nullptr},
    {1057, "ID_APPEARANCE", "Appearance", nullptr},
    {1058, "ID_INSERTSPECIALCHARACTERS", "Insert Special Characters", nullptr},
    {1059, "ID_INSERTCOPYRIGHT", "Insert Copyright", nullptr},
    {1060, "ID_INSERTTRADEMARK", "Insert Trademark", nullptr},
    {1061, "ID_INSERTEUROSYMBOL", "Insert Euro Symbol", nullptr},
    {1062, "ID_INSERTREGISTEREDTRADEMARK", "Insert Registered Trademark", nullptr},
    {1063, "ID_INSERTQUARTER", "Insert 1/4", nullptr},
    {1064, "ID_INSERTHALF", "Insert 1/2", nullptr},
    {1065, "ID_INSERTTHREEQUARTER", "Insert 3/4", nullptr},
    {1066, "ID_TERMINAL", "Terminal", nullptr},
    {1067, "ID_MOUSEASPOINTER", "Mouse as Pointer", nullptr},
    {1068, "ID_MOUSEASEDITOR", "Mouse as Editor", nullptr},
    {1069, "ID_SENDLFASDOWNARROW", "Send LF as Down Arrow", nullptr},
    {1070, "ID_PATHSETTINGS", "Path Settings", nullptr},
    {1071, "ID_DOCUMENTATIONPATH", "Documentation Path", nullptr},
    {1072, "ID_UPGRADEPATH", "Upgrade Path", nullptr},
    {1073, "ID_REPORTPATH", "Report Path", nullptr},
    {1074, "ID_SPELLCHECKER", "Spell Checker", nullptr},
    {1075, "ID_CHECKSPELLING", "Check Spelling", nullptr},
    {1076, "ID_CHECKCAPITALS", "Check Capitals", nullptr},
    {1077, "ID_DISPLAYBUBBLETEXT", "Display Bubble Text", nullptr},
    {1078, "ID_DISPLAYNUMBERSONMENUS", "Display Numbers on Menus", nullptr},
    {1079, "ID_SENDKEEPALIVES", "Send Keep Alives", nullptr},
    {1080, "ID_RESETDASHBOARD", "Reset Dashboard", nullptr},
    {1081, "ID_RESETCONNECTION", "Reset Connection", nullptr},
    {1082, "ID_DEBUGON", "Debug ", "Debug On/Off"},
    {1084, "ID_SHOWDEBUGHISTORY", "Show Debug History", nullptr},
    {1085, "ID_CHECKVERSION", "Check Version", nullptr},
    {1086, "ID_CHECKNOW", "Check Now", nullptr},
    {1087, "ID_CHECKATSTARTUP", "Check At Startup", nullptr},
    {1092, "ID_CLEARTEMPFILES", "Clear Temp Files", nullptr},
    {1093, "ID_GUIMODE", "Dashboard Mode", nullptr},
    {1094, "ID_TERMINALMODE", "Terminal Mode", nullptr},
    {1095, "STDFUNC1", "stdfunc1", nullptr},
    {1097, "SPECFUNC1", "specfunc1", nullptr},
    {1099, "ID_REFRESHDASHBOARD", "Refresh Dashboard", nullptr},
    {1100, "ID_ABOUT", "About", nullptr},
    {1101, "ID_HELPFORCURRENTAPPLICATION", "Help for Current Application", nullptr},
    {1102, "ID_TRAININGGUIDES", "Training Guides", nullptr},
    {1103, "ID_YARSUPPORT", "YAR Support", nullptr},
    {1104, "ID_SHOWSQLLOG", "Show SQL Log", nullptr},
};

const Cmd* findCmd(int id) {
    for (const Cmd& c : commands)
        if (c.id == id) return &c;
    return nullptr;
}

QString tipOf(const Cmd& c) { return QString::fromLatin1(c.tooltip ? c.tooltip : c.caption); }

CommandBarControl* add(CommandBar* bar, BarControlType type, int id) {
    const Cmd* c = findCmd(id);
    auto* ctl = bar->addControl(type, id, c ? QString::fromLatin1(c->caption) : QString());
    if (c) ctl->setTooltip(tipOf(*c));
    return ctl;
}

CommandBar* popup(CommandBar* bar, int id, const QString& caption = {}) {
    auto* p = add(bar, BarControlType::Popup, id);
    if (!caption.isEmpty()) p->setCaption(caption);
    return p->commandBar();
}

void buttons(CommandBar* bar, std::initializer_list<int> ids) {
    for (int id : ids) add(bar, BarControlType::Button, id);
}
void checks(CommandBar* bar, std::initializer_list<int> ids) {
    for (int id : ids) add(bar, BarControlType::CheckBox, id);
}

}  // namespace

void addBuiltinFkeyActions(CommandBars& bars) {
    for (const Cmd& c : functionKeys)
        bars.addAction({c.id, QString::fromLatin1(c.caption), tipOf(c), tipOf(c), QString(), QString::fromLatin1(c.key)});
    for (const Cmd& c : commands)
        bars.addAction({c.id, QString::fromLatin1(c.caption), tipOf(c), tipOf(c), QString(), QString::fromLatin1(c.key)});
    bars.addAction({2000, QStringLiteral("Status"), QStringLiteral("Dashboard Status"), QStringLiteral("Dashboard Status"),
                    QStringLiteral("KezActions"), QStringLiteral("Status")});
}

void loadBuiltinFkeyLayout(CommandBars& bars) {
    bars.reset();
    addBuiltinFkeyActions(bars);

    CommandBar* keys = bars.add(QStringLiteral("Menu Bar"), BarTop);
    keys->setBarId(FunctionKeyBarId);
    keys->setMenuBar(true);
    for (const Cmd& c : functionKeys) {
        auto* b = keys->addControl(BarControlType::Button, c.id, QString::fromLatin1(c.caption));
        b->setTooltip(tipOf(c));
    }

    CommandBar* shifted = bars.add(QStringLiteral("Shifted"), BarTop);
    shifted->setBarId(ShiftedBarId);
    for (int i = 0; i < 12; ++i) add(shifted, BarControlType::Button, 1031);

    CommandBar* menu = bars.add(QStringLiteral("Menu"), BarTop);
    menu->setBarId(MenuBarId);
    CommandBar* file = popup(menu, 1036);
    buttons(file, {1037, 1039, 1040, 1041, 1042, 1043, 1044, 1045});
    buttons(popup(menu, 1046), {1053, 1054, 1055});
    CommandBar* settings = popup(menu, 1047);
    buttons(settings, {1056, 1057});
    buttons(popup(settings, 1058), {1059, 1060, 1061, 1062, 1063, 1064, 1065});
    checks(popup(settings, 1066), {1067, 1068, 1069});
    buttons(popup(settings, 1070), {1071, 1072, 1073});
    checks(popup(settings, 1074), {1075, 1076});
    checks(settings, {1077, 1078, 1079});
    buttons(popup(menu, 1048), {1080, 1081});
    CommandBar* tools = popup(menu, 1049);
    buttons(tools, {1082, 1084});
    CommandBar* version = popup(tools, 1085);
    buttons(version, {1086});
    checks(version, {1087});
    buttons(tools, {1092, 1104});
    CommandBar* mode = popup(menu, 1050);
    checks(mode, {1093});
    buttons(mode, {1094});
    CommandBar* standard = popup(menu, 1051);
    for (int i = 0; i < 12; ++i) add(standard, BarControlType::Button, 1095);
    CommandBar* special = popup(menu, 1052);
    for (int i = 0; i < 12; ++i) add(special, BarControlType::Button, 1097);
    buttons(menu, {1099});
    buttons(popup(menu, 1022, QStringLiteral("Help")), {1100, 1101, 1102, 1103});
    bars.recalcLayout();
}

namespace {

struct PaneCtl {
    PaneCtl(BarControlType t, int i, QString c, QString tip = {}, int s = 0, int w = 0)
        : type(t), id(i), caption(std::move(c)), tooltip(std::move(tip)), style(s), width(w) {}
    BarControlType type;
    int id;
    QString caption;
    QString tooltip;  // empty: the caption
    int style;
    int width;
};

QVector<PaneCtl> paneControls(PaneDesign d) {
    using T = BarControlType;
    QVector<PaneCtl> v;
    switch (d) {
    case PaneDesign::Menubar:
        v = {{T::Button, 1033, QStringLiteral("Home"), {}, 3},
             {T::Button, 1034, QStringLiteral("Back"), {}, 3},
             {T::Button, 1022, QStringLiteral("Help"), {}, 3}};
        break;
    case PaneDesign::Findbar:
        v = {{T::Button, 1021, QStringLiteral("Search"), QStringLiteral("Click to Search for an Application")}};
        break;
    case PaneDesign::chartbar:
        v = {{T::Button, 1020, QStringLiteral("Chart One"), QStringLiteral("Click to View Chart 1"), 3},
             {T::Button, 1021, QStringLiteral("Chart Two"), QStringLiteral("Click to View Chart 2"), 3}};
        break;
    case PaneDesign::dashkeybar: v = {{T::Button, 1020, QStringLiteral("Settings"), QStringLiteral("KPI Settings")}}; break;
    case PaneDesign::YarCustBar:
    case PaneDesign::yarvendbar:
    case PaneDesign::YarProdBar: {
        const bool prod = d == PaneDesign::YarProdBar;
        static constexpr int labelIds[7] = {1021, 1023, 1025, 1027, 1029, 1031, 1034};
        static constexpr int editIds[7] = {1022, 1024, 1026, 1028, 1030, 1032, 1035};
        v.push_back({T::Button, 1033, QStringLiteral("Clear")});
        for (int i = 0; i < 7; ++i) {
            v.push_back({T::Label, labelIds[i], QStringLiteral("Filter%1").arg(i + 1)});
            v.push_back({T::Edit, editIds[i], QStringLiteral("FilterEdit%1").arg(i + 1), {}, 0,
                         prod ? 65 : (i == 6 ? 100 : 75)});
        }
        if (prod) {
            v.push_back({T::Label, 1036, QStringLiteral("Cust"), QStringLiteral("Customer")});
            v.push_back({T::Edit, 1020, QStringLiteral("Customer"), {}, 0, 65});
            v.push_back({T::Button, 1037, QStringLiteral("Reload")});
            v.push_back({T::CheckBox, 1038, QStringLiteral("Price"), QStringLiteral("Pricing")});
            v.push_back({T::CheckBox, 1042, QStringLiteral("Filter")});
            v.push_back({T::Button, 1039, QStringLiteral("Save Layout")});
            for (const char* t : {"Small Pane Size", "Medium Pane Size", "Large Pane Size"})
                v.push_back({T::RadioButton, 1040, QString(), QString::fromLatin1(t)});
        } else {
            v.push_back({T::Button, 1037, QStringLiteral("Reload")});
            v.push_back({T::CheckBox, 1040, QStringLiteral("Filter")});
            v.push_back({T::Button, 1038, QStringLiteral("Save Layout")});
            for (const char* t : {"Size 1", "Size 2", "Size 3"})
                v.push_back({T::RadioButton, 1039, QString(), QString::fromLatin1(t)});
        }
        break;
    }
    }
    return v;
}

void fill(CommandBar* bar, const QVector<PaneCtl>& ctls) {
    for (const PaneCtl& p : ctls) {
        auto* c = bar->addControl(p.type, p.id, p.caption);
        c->setTooltip(p.tooltip.isEmpty() ? p.caption : p.tooltip);
        c->setStyle(p.style);
        if (p.width) c->setWidth(p.width);
    }
}

}  // namespace

void buildPaneDesign(CommandBars& bars, PaneDesign design) {
    const QVector<PaneCtl> ctls = paneControls(design);
    CommandBar* main = bars.add(QStringLiteral("Menu Bar"), BarTop);
    main->setBarId(1);
    fill(main, ctls);
    CommandBar* floating = bars.add(QStringLiteral("Controls"), BarFloating);
    floating->setBarId(2);
    fill(floating, ctls);
}
