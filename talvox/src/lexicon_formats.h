// The two lexicon file formats, read into a Lexicon: the binary one in place, the text one rewritten.
#ifndef TALVOX_LEXICON_FORMATS_H
#define TALVOX_LEXICON_FORMATS_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "lexicon.h"

namespace talvox {

// Binary lexicon, read in place: `data` must outlive `lexicon` (built-in resources do). False when it
// is shorter than 4 bytes or cut off inside an entry; the entries read stay loaded.
bool loadLexiconBinary(Lexicon& lexicon, const std::uint8_t* data, std::size_t size);
// Quoted word, colon, quoted IPA, repeated (no escapes), rewritten into `storage`, which `lexicon`
// then refers to; false when no complete pair is found.
bool loadLexiconText(Lexicon& lexicon, std::vector<std::uint8_t>& storage, std::vector<std::uint8_t> text);
// A lexicon file, binary or text (first byte "{"); its bytes end up in `storage`.
bool loadLexiconFile(Lexicon& lexicon, std::vector<std::uint8_t>& storage, const char* path);

}  // namespace talvox

#endif  // TALVOX_LEXICON_FORMATS_H
