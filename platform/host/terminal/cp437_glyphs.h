// The PC character set (code page 437) as a terminal shows it: UTF-8, or ASCII look-alikes.
#ifndef FONTSETUP_HOST_CP437_GLYPHS_H
#define FONTSETUP_HOST_CP437_GLYPHS_H

#include <stdint.h>
#include <string>

// The Unicode code point the PC shows for a byte; 0 shows as a blank, 1-31 and 127 as their glyphs.
uint32_t cp437_code_point(uint8_t character);
// The byte whose glyph is code_point, or -1 when code page 437 has none.
int cp437_byte_of_code_point(uint32_t code_point);
// Appends the glyph of character in UTF-8.
void append_cp437_utf8(std::string *out, uint8_t character);
// A printable ASCII character that looks most like the glyph: frames become - | + and so on.
char cp437_ascii_look_alike(uint8_t character);

#endif
