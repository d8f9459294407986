// What a board's debug output showed, by topic: a print goes out under the id of the switch that let it through.
#pragma once

#include <bit>
#include <string_view>
#include <vector>

#include "frame/debug.h"
#include "sim/router/control_board.h"

inline uint32_t SwitchIdOf(DebugLevel level) { return TNQ_FIRST_SWITCH_ID + std::countr_zero(Raw(level)); }

// The switch ids of the board's prints that hold the text, in the order printed.
inline std::vector<uint32_t> TopicsPrinting(sim::ControlBoard& board, std::string_view text) {
    std::vector<uint32_t> topics;
    for (const zok::DebugPrint& print : board.Reports().debug) {
        if (print.text.find(text) != std::string::npos) topics.push_back(print.infoId);
    }
    return topics;
}
