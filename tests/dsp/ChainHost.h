#pragma once

#include "../ProcessorHost.h"

#include <gtest/gtest.h>

namespace ChainHost
{
// A message thread for the whole program, as every host has: processors start timers when
// they are made, and the framework's timer thread never runs if the first one starts without.
class MessageThreadEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { gui.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
};

inline auto* const messageThreadEnvironment = ::testing::AddGlobalTestEnvironment (new MessageThreadEnvironment);
} // namespace ChainHost
