#pragma once

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <memory>

// One message thread for the whole test program, as every host has: editors and processors
// start timers when they are made, and the framework's timer thread never runs if the first
// timer starts without one.
class MessageThreadEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { gui.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
};

inline auto* const messageThreadEnvironment = ::testing::AddGlobalTestEnvironment (new MessageThreadEnvironment);
