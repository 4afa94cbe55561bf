#include "platform/outside_headers.h"

#include "sites/enter_order.h"

#include "sites/coded_fields.h"

namespace sites {

namespace {

FieldRef N(int i) { return FieldRef::N(i); }
FieldRef T(int j) { return FieldRef::T(j); }

// The successor of a field on the chain; None off the chain and after 経度.
FieldRef chainSuccessor(FieldRef f)
{
    const std::vector<FieldRef>& chain = EnterChain();
    for (size_t i = 0; i + 1 < chain.size(); ++i)
        if (chain[i] == f) return chain[i + 1];
    return {};
}

// Code fields that pass through their name field while they hold 0. 所在地番№ always
// goes to its name, 営業種別№ stands off the chain.
bool takesNameRule(int numberIndex) { return numberIndex != 8 && numberIndex != 37 && CodedFieldOf(numberIndex); }

// The code field whose name field is ImText1(j), when it takes the name rule.
const CodedField* codeOfNameField(int j)
{
    for (const CodedField& f : CodedFields())
        if (f.text == j && takesNameRule(f.number)) return &f;
    return nullptr;
}

}  // namespace

const std::vector<FieldRef>& EnterChain()
{
    static const std::vector<FieldRef> chain = {
        // Key panel and page 1 (近隣・街路・交通).
        N(0),
        N(1),
        N(2),
        N(3),
        T(2),
        N(4),
        N(5),
        N(6),
        N(7),
        N(84),
        N(8),
        T(6),
        T(7),
        T(8),
        N(9),
        T(9),
        N(10),
        N(11),
        N(12),
        N(13),
        N(14),
        N(15),
        N(16),
        N(17),
        T(17),
        N(18),
        N(19),
        N(20),
        N(77),
        N(21),
        N(22),
        N(78),
        N(23),
        N(24),
        N(79),
        N(25),
        N(26),
        N(80),
        N(27),
        N(28),
        N(81),
        T(24),
        N(29),
        N(30),
        // Page 2 (環境・行政).
        N(31),
        N(32),
        N(33),
        N(34),
        N(35),
        N(36),
        N(86),
        N(38),
        T(34),
        N(39),
        N(40),
        N(41),
        N(42),
        N(43),
        N(44),
        N(45),
        T(39),
        N(46),
        // Page 3 (画地条件).
        N(47),
        N(49),
        N(50),
        N(48),
        N(55),
        N(51),
        N(52),
        N(53),
        N(54),
        N(75),
        T(45),
        N(56),
        N(57),
        N(58),
        N(59),
        N(60),
        N(65),
        N(66),
        N(67),
        N(68),
        N(61),
        N(62),
        N(63),
        N(64),
        N(76),
        T(52),
        N(69),
        N(70),
        N(71),
        N(72),
        N(73),
        N(74),
        T(54),
        N(87),
        N(88),
    };
    return chain;
}

EnterMove NextOnEnter(FieldRef from, int keyCode, const std::function<double(int)>& value)
{
    EnterMove move;
    if (from.kind == FieldRef::Number) {
        const int i = from.index;
        if (i == 37) {
            move.next = N(38);
        } else if (i == 82) {
            // 特例的容積率 stands beside 基準容積率 off the chain: Enter goes on to 防火規制№.
            move.next = N(45);
        } else if (takesNameRule(i)) {
            const bool plusToName = keyCode == 107 && i != 0 && i != 5 && i != 6 && i != 7;
            move.next = value(i) == 0 || plusToName ? T(*NameFieldOf(i)) : chainSuccessor(from);
        } else {
            move.next = chainSuccessor(from);
        }
    } else if (from.kind == FieldRef::Text) {
        if (from.index == 32) move.next = N(38);
        else if (const CodedField* code = codeOfNameField(from.index)) move.next = chainSuccessor(N(code->number));
        else move.next = chainSuccessor(from);
    }
    if (from == N(30) && move.next == N(31)) move.page = 1;
    if ((from == N(46) || from == T(40)) && move.next == N(47)) move.page = 2;
    return move;
}

}  // namespace sites
