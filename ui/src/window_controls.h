// The main window's seventeen controls, row by row as they stand: name, kind, place and
// size in the client area, text at start, and for an edit box its input mode. The window
// builds its controls from this table; nothing else places them.
#pragma once

#include "input_rules.h"

#include <QRect>

#include <array>
#include <cstddef>
#include <string_view>

namespace corvane {

enum class ControlKind { label, editBox, button };

struct ControlLayout {
    const char* name;  // the object name, UTF-8
    ControlKind kind;
    QRect rect;                            // left, top, width, height, in the client area
    const char* text;                      // at start, UTF-8
    InputMode mode = InputMode::readOnly;  // edit boxes only
    bool shown = true;
};

inline constexpr std::array<ControlLayout, 17> kWindowControls{{
    {"标签10", ControlKind::label, {128, 0, 192, 40}, "Corvane养老险计算器"},
    {"标签1", ControlKind::label, {16, 64, 96, 24}, "年缴费金额（元）"},
    {"编辑框1", ControlKind::editBox, {128, 64, 64, 24}, "1000", InputMode::integerInput},
    {"标签7", ControlKind::label, {208, 64, 64, 24}, "回本时间"},
    {"编辑框5", ControlKind::editBox, {312, 64, 72, 24}, ""},
    {"标签3", ControlKind::label, {16, 104, 96, 24}, "需缴费年限（年）"},
    {"编辑框2", ControlKind::editBox, {128, 104, 64, 24}, "10", InputMode::integerInput},
    {"标签6", ControlKind::label, {208, 104, 96, 24}, "共领取金额（元）"},
    {"编辑框6", ControlKind::editBox, {312, 104, 72, 24}, ""},
    {"标签2", ControlKind::label, {16, 144, 96, 24}, "月返还金额（元）"},
    {"编辑框3", ControlKind::editBox, {128, 144, 64, 24}, "24.93", InputMode::realInput},
    {"标签5", ControlKind::label, {208, 144, 88, 24}, "剩余金额（元）"},
    {"编辑框7", ControlKind::editBox, {312, 144, 72, 24}, ""},
    {"标签4", ControlKind::label, {16, 184, 88, 24}, "存款年利率（%）"},
    {"编辑框4", ControlKind::editBox, {128, 184, 64, 24}, "2.8", InputMode::realInput},
    // Holds the check equation; never on screen.
    {"编辑框8", ControlKind::editBox, {208, 184, 184, 24}, "", InputMode::readOnly, false},
    {"按钮1", ControlKind::button, {152, 232, 88, 40}, "开始计算"},
}};

// Where the control named `name` stands in the table. In a constant expression a name that
// is not in the table does not compile; at run time it throws.
constexpr std::size_t windowControlIndex(std::string_view name)
{
    for (std::size_t index = 0; index < kWindowControls.size(); ++index) {
        if (std::string_view(kWindowControls[index].name) == name)
            return index;
    }
    throw "no such control";
}

// The row of the control named `name`; the same for a name not in the table.
constexpr const ControlLayout& windowControl(std::string_view name)
{
    return kWindowControls[windowControlIndex(name)];
}

}  // namespace corvane
