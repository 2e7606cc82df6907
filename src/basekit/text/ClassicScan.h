#pragma once

#include <initializer_list>
#include <string_view>

/// Integers read from text by fixed rules of ASCII white space, sign and digits, whatever the locale of the process,
/// which is the host's.
namespace Zelto::ClassicScan {

/// Reads `text` by `format`, a format of these pieces: "%d" stores the next of
/// `values` (an int of optional sign and decimal digits, after any white space), "%Nd" one of at most N characters,
/// the sign counted but not the white space before it, and "%n" the number of characters read so far. White space in
/// the format matches any run of white space in the text, an empty one too, and any other character itself. Reading
/// stops at the first piece that does not match, and at a number too large for an int. Gives how many numbers were
/// stored ("%n" is none), which is 0 also where the text ends before the first.
int Scan(std::string_view text, std::string_view format, std::initializer_list<int*> values);

}  // namespace Zelto::ClassicScan
