#include "common/byte_search.h"

#include <gtest/gtest.h>
#include <random>
#include <string>

// Parts found at every place of texts longer and shorter than a block of sixteen bytes, right
// up to the last byte, and parts that match at their first and last byte only.
TEST(ByteSearch, FindsAPartWhereverItStandsAndNothingElse) {
    struct Case {
        std::string Text;
        std::string Part;
        bool Found;
    };
    const std::string block(40, '.');
    const std::vector<Case> cases{
        {"", "", true},
        {"abc", "", true},
        {"", "a", false},
        {"ab", "abc", false},
        {"abc", "abc", true},
        {block + "xyz", "xyz", true},
        {block + "xyz", "xyzz", false},
        {"xyz" + block, "xyz", true},
        {block + "x", "x", true},
        {block + "xy", "xy", true},
        {block + "xqz" + block, "xyz", false},
        {block + "x.z" + block + "xyz", "xyz", true},
        {std::string(17, 'a'), std::string(17, 'a'), true},
        {std::string(17, 'a'), std::string(18, 'a'), false},
        {std::string("a\0b", 3) + block, std::string("\0b", 2), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ContainsBytes(c.Text, c.Part), c.Found) << c.Text << " / " << c.Part;
    }
}

// On many texts of a few letters, where first and last bytes often match by chance, the search
// answers as std::string_view::find does, for parts of one to twenty bytes at any offset.
TEST(ByteSearch, AnswersAsAPlainFindOnRandomTexts) {
    std::mt19937 random(20261222);
    const auto letter = [&] { return static_cast<char>('a' + random() % 3); };
    for (int round = 0; round < 20000; ++round) {
        std::string text(random() % 70, ' ');
        for (char& c : text) {
            c = letter();
        }
        std::string part(1 + random() % 20, ' ');
        for (char& c : part) {
            c = letter();
        }
        if (round % 2 == 0 && part.size() <= text.size()) {
            text.replace(random() % (text.size() - part.size() + 1), part.size(), part);
        }
        // A view into a longer buffer, so that a read past the text's end would find bytes.
        const std::string buffer = text + part;
        const std::string_view view(buffer.data(), text.size());
        ASSERT_EQ(ContainsBytes(view, part), view.find(part) != std::string_view::npos)
            << text << " / " << part;
    }
}
