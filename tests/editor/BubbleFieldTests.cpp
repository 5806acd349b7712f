#include "editor/BubbleField.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
bool sameField (const BubbleField& a, const BubbleField& b)
{
    const auto& x = a.getBubbles();
    const auto& y = b.getBubbles();
    return x.size() == y.size() && std::memcmp (x.data(), y.data(), x.size() * sizeof (x[0])) == 0;
}
} // namespace

// A seed fixes the whole life of the field, the places bubbles come back at included: 2000 steps
// at full fizz take every bubble round several times. Another seed gives another field.
TEST (BubbleField, SameSeedGivesTheSameFieldThroughRespawns)
{
    constexpr juce::int64 seed = 0x62756262;
    BubbleField a (seed), b (seed), other (seed + 1);
    ASSERT_EQ (a.getBubbles().size(), static_cast<size_t> (BubbleField::numBubbles));
    EXPECT_TRUE (sameField (a, b));
    EXPECT_FALSE (sameField (a, other));

    int respawns = 0;
    for (int step = 0; step < 2000; ++step)
    {
        const auto before = a.getBubbles();
        a.step (0.016f, 100.0f);
        b.step (0.016f, 100.0f);
        for (size_t i = 0; i < before.size(); ++i)
            respawns += a.getBubbles()[i].y > before[i].y ? 1 : 0;
        ASSERT_TRUE (sameField (a, b)) << "step " << step;
    }
    EXPECT_GT (respawns, 2 * BubbleField::numBubbles);
}
