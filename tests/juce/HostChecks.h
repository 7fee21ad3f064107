// The groups of checks the JUCE host runs against the bundle.
#pragma once

#include "CheckLog.h"
#include "HostSession.h"

// Name, vendor, category and channel counts of what JUCE found in the bundle.
void checkDescription(HostSession& session, CheckLog& log);

// Names, order, defaults, labels, flags and display texts of the parameters.
void checkParameters(HostSession& session, CheckLog& log);

// Mono and stereo at 44.1, 48 and 96 kHz, 32- and 64-bit: both switches at 1
// pass the input through exactly; the defaults change it and stay finite.
void checkProcessing(HostSession& session, CheckLog& log);

// Each parameter changed through JUCE changes the sound.
void checkParameterChangesReachSound(HostSession& session, CheckLog& log);

// getStateInformation / setStateInformation into a fresh instance restores
// every value, and the restored instance sounds like one set by hand.
void checkStateRoundTrip(HostSession& session, CheckLog& log);
