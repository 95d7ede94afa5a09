/*
 * Owns the single state block that the rest of the program reads and writes through emul().
 * resetEmul swaps in a new block, so references taken from emul() before it are dangling
 * afterwards. InitSharedState instead fills the current block in place, and references to it stay
 * valid.
 */
#include "core/emulmain.h"

#include "core/debuglog.h"
#include "core/vb.h"

#include <QDateTime>
#include <memory>

namespace {
std::unique_ptr<EMULMAIN>& block() {
    // Built on the first call, so emul() also works while static objects of other files are being
    // initialised.
    static std::unique_ptr<EMULMAIN> b = std::make_unique<EMULMAIN>();
    return b;
}
}  // namespace

EMULMAIN& emul() { return *block(); }

void resetEmul() {
    block() = std::make_unique<EMULMAIN>();
    // The noted passwords live with the debug log, outside the block, so replacing the block alone
    // would leave them behind.
    forgetSecrets();
}

// A name no host screen can carry (host screen names are printable text).
static const QByteArray reservedSlot0Name = QByteArrayLiteral("\x01QORBIN-SLOT0\x01");

// Works on whatever block is current and sets just the fields named here; others, such as debugon
// and logprefix, keep their values.
void InitSharedState() {
    EMULMAIN& e = emul();
    // Item stores start empty.
    e.dimindex.clear();
    e.reverseindex.clear();
    e.normalindex.clear();
    e.dimitems.clear();
    e.reverseitems.clear();
    e.displayitems.clear();
    e.boxheight.clear();
    e.boxleft.clear();
    e.boxtop.clear();
    e.boxwidth.clear();
    e.dimloaded.clear();
    e.normalloaded.clear();
    e.reverseloaded.clear();
    e.linkloaded.clear();
    e.imageloaded.clear();
    e.gridcells.clear();
    e.itemlist.clear();
    e.displaylist.clear();

    // Box-drawing pairs: CP437 code, Wyse 60 graphics character.
    static constexpr int pairs[11][2] = {{218, 50}, {192, 49}, {191, 51}, {217, 53}, {196, 58}, {179, 54},
                                         {195, 52}, {180, 57}, {197, 56}, {194, 48}, {193, 61}};
    // Row 1 holds the CP437 code and row 2 its Wyse character in the same column, counted from 1:
    // column 1 pairs 218 with 50.
    e.linedrawtable = {};
    for (int c = 1; c <= 11; ++c) {
        e.linedrawtable[1][c] = pairs[c - 1][0];
        e.linedrawtable[2][c] = pairs[c - 1][1];
    }

    e.largefont = FontSpec{QStringLiteral("Lucida Console"), 13, true};
    e.smallfont = FontSpec{QStringLiteral("Lucida Console"), 10, true};

    e.fkeydefault[0].clear();
    for (int n = 1; n <= 24; ++n) {
        // Keys 1 to 12 give "@" (64) to "K" (75), keys 13 to 24 give "`" (96) to "k" (107). Key 1
        // therefore sends byte 1, "@", CR. Slot 0 stays empty so that the index equals the key
        // number.
        const char mid = char(n <= 12 ? 63 + n : 83 + n);
        e.fkeydefault[n] = QByteArray("\x01") + mid + '\r';
    }

    e.reservedheight = 2900;
    e.fontstep = 0;
    e.rowoffset = 0;
    e.scaleflag = 1;
    e.screencolumns = 84;
    e.shownscreen = 999;
    e.popupscreen = 0;
    e.popupbase = 0;
    e.rendering = 0;
    e.resizing = 0;
    e.unloadstate = 0;
    e.screennames = {};
    // Must follow the clearing above, which would wipe the name again.
    e.screennames[0] = reservedSlot0Name;

    e.sessionnumber = 1;
    e.hostsession.clear();
    e.captiontext.clear();
    e.hostversion = 0;

    e.receiveidle = 1;
    e.CHECKZZ = 1;
    e.typeahead.clear();
    e.printing = 0;
    e.printtransparent = 0;
    e.recdcount = 0;
    e.termecho = -1;
    e.MENUSON = false;
    e.DATAON = false;
    e.operatorsent = 0;

    e.fieldcounter = "1";
    e.lastanswered.clear();
    e.inputopen = -1;
    e.uppercaseinput = 0;
    e.skipimageclick = 0;
    e.skiplistclick = 0;
    e.downlinefeed = 0;

    e.lookupcustomer = "9999999";
    e.prodloaded = e.salesloaded = e.custloaded = e.vendloaded = 0;
    e.prodpanewidth = 400;
    e.prodpaneheight = 500;
    e.operatorref.clear();

    e.docchanged = 0;
    e.scanbusy = 0;
    e.uploadresult = 0;

    e.erroranswer = 0;
    e.startuplog = TimeText(QDateTime::currentDateTime()).toLatin1() + " KEZ-VO Load started. \r\n";
    e.keepalive = 0;
    e.desktopwindow = 0;
}
