#pragma once
// The seed programs: fuzz_NAME_seeds SEED_FOLDER DICTIONARY writes the seed
// corpus and the libFuzzer dictionary of target NAME, both made by the core
// itself so that nothing generated has to be kept in the repository.
// Each seed program defines writeSeeds().

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/ByteBuffer.h"
#include "font/Ttipofont1.h"

namespace quillfax::fuzz {

class SeedWriter {
public:
    SeedWriter(std::string folder, std::string dictionaryPath);
    ~SeedWriter();
    SeedWriter(const SeedWriter&) = delete;
    SeedWriter& operator=(const SeedWriter&) = delete;

    void seed(const std::string& name, std::span<const std::uint8_t> bytes);
    void dictionaryEntry(std::span<const std::uint8_t> bytes);
    void dictionaryEntry(const std::string& text);

private:
    std::string folder_;
    std::string dictionaryPath_;
    std::vector<std::string> entries_;
};

void writeSeeds(SeedWriter& out);

// Entries every font-reading target shares: the container signature, the
// FAB head, the header constants and the end marker.
void addContainerDictionary(SeedWriter& out);

// Small fonts of a few shapes: empty, one glyph, every glyph, a tall one,
// and one with a glyph wider than the max width field.
std::vector<Ttipofont1> sampleFonts();

// A FAB body (no head) for `data` that uses every token form: literals,
// short and long copies, the extended length and the no-op token.
ByteBuffer fabBodyWithCopies(std::span<const std::uint8_t> data);

}  // namespace quillfax::fuzz
