// The host command channel: ESC "H" EOT letter arguments at the start of worktext. The
// letter at position 4 picks one command from the table; any other character (or a
// token too short to have one) runs nothing and leaves the token as it is.
#include "commands/commands.h"

#include "commands/commandtable.h"
#include "commands/fieldrequest.h"
#include "core/emulmain.h"
#include "core/errors.h"

#include <array>

namespace {
constexpr char FirstLetter = '@';
constexpr char LastLetter = 'Y';

using Table = std::array<HostCommandFn, LastLetter - FirstLetter + 1>;

Table buildTable() {
    Table t{};
    auto set = [&t](char letter, HostCommandFn fn) { t[size_t(letter - FirstLetter)] = fn; };
    set('@', commandAt);
    set('A', commandA);
    set('B', commandB);
    set('C', commandC);
    set('D', commandD);
    set('E', commandE);
    set('F', commandF);
    set('G', commandG);
    set('H', commandH);
    set('I', commandI);
    set('J', commandJ);
    set('K', commandK);
    set('L', commandL);
    set('M', commandM);
    set('N', commandN);
    set('O', commandO);
    set('P', commandP);
    set('Q', commandQ);
    set('R', commandR);
    set('S', commandS);
    set('T', commandT);
    set('U', commandU);
    set('V', commandV);
    set('W', commandW);
    set('X', commandX);
    set('Y', commandY);
    return t;
}
}  // namespace

HostCommandFn hostCommand(char letter) {
    static const Table table = buildTable();
    if (letter < FirstLetter || letter > LastLetter) return nullptr;
    return table[size_t(letter - FirstLetter)];
}

void QPTEvaluations() {
    EMULMAIN& e = emul();
    if (e.worktext.size() < 4) return;
    const HostCommandFn fn = hostCommand(e.worktext.at(3));
    if (!fn) return;
    Operation op(QStringLiteral("QPTEvaluations"));
    fn(op);
}
