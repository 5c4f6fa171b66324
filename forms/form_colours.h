#pragma once
// The colour pairs the two forms draw with, as styles of the screen kit:
//   entry   15 on 1 / 15 on 0     (Bright)
//   normal  15 on 1 /  7 on 0     (Normal)
//   title    4 on 7 / 15 on 0     (Title)
//   inventory labels 14 on 1 / unchanged   (List)
//   tasting labels   14 on 1 / 7 on 0      (Prompt)
//   status  14 on 1 /  0 on 7     (Heading)

#include "kit/screen_kit.h"

namespace corklore {

inline void entry_colours(Console& c) { set_style(c, Style::Bright); }
inline void normal_colours(Console& c) { set_style(c, Style::Normal); }
inline void title_colours(Console& c) { set_style(c, Style::Title); }
inline void inventory_label_colours(Console& c) { set_style(c, Style::List); }
inline void tasting_label_colours(Console& c) { set_style(c, Style::Prompt); }
inline void status_colours(Console& c) { set_style(c, Style::Heading); }

}  // namespace corklore
