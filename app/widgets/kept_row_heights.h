#pragma once
// The row heights a list's delegate measured, kept per record of the list the
// model shows places of, while the width and the text scale stay: a typed
// character then lays out thousands of rows without measuring their texts.
// The model clears them when that list changes.
#include "widgets/app_theme.h"

#include <cstddef>
#include <vector>

namespace rudo {

class KeptRowHeights {
public:
    // The height kept for the record laid out `width` wide, or -1.
    int at(std::size_t record, int width) const
    {
        if (width != m_width || TextScale::factor() != m_scale || m_heights.empty())
            return -1;
        return m_heights[record];
    }
    // Keeps the height of one of `records` records; at another width or text
    // scale the heights kept before are forgotten first.
    void keep(std::size_t record, std::size_t records, int width, int height)
    {
        const double scale = TextScale::factor();
        if (width != m_width || scale != m_scale || m_heights.empty()) {
            m_heights.assign(records, -1);
            m_width = width;
            m_scale = scale;
        }
        m_heights[record] = height;
    }
    void clear() { m_heights.clear(); }

private:
    std::vector<int> m_heights; // per record; -1: not measured
    int m_width = -1;
    double m_scale = 0;
};

} // namespace rudo
