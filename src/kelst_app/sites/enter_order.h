#pragma once
// The order in which Enter moves through the site-record window's fields: one chain
// that follows the printed record sheet page by page, a code field passing through
// its name field only while it holds no code, and the page switches on the way.

#include <functional>
#include <vector>

namespace sites {

// One entry field of the window: a number field ImNumber1(i) or a text field ImText1(j).
struct FieldRef {
    enum Kind { None, Number, Text };
    Kind kind = None;
    int index = -1;

    static FieldRef N(int i) { return {Number, i}; }
    static FieldRef T(int j) { return {Text, j}; }
    bool valid() const { return kind != None; }
    friend bool operator==(const FieldRef&, const FieldRef&) = default;
};

// Where Enter (key code 13) or the keypad plus (107) leads from a field: the next
// field (None: the focus stays) and the page to choose before the move (-1: none).
struct EnterMove {
    FieldRef next;
    int page = -1;
};

// value(i) is the numeric value of ImNumber1(i).
EnterMove NextOnEnter(FieldRef from, int keyCode, const std::function<double(int)>& value);

// The chain as it runs when every code field holds a code, from 市区町村№ to 経度.
const std::vector<FieldRef>& EnterChain();

}  // namespace sites
