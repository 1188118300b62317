// HexDigit.h - the value of one hexadecimal digit, for macsim's text readers
// (ioreg data, UUID text). Internal to macsim.
#ifndef MACSIM_HEX_DIGIT_H
#define MACSIM_HEX_DIGIT_H

namespace macsim {

// 0-15 for 0-9, a-f and A-F; -1 for any other character.
inline int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace macsim

#endif // MACSIM_HEX_DIGIT_H
