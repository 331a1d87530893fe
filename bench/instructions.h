#pragma once

#include <QString>

// Instruction counts beside the clock: callgrind counts the same on a noisy machine, where
// the clock does not. Each measurement runs in a child under valgrind, which dumps the
// counts of the measured stretches by name.

// The report of --corvane_instructions: one scan at 1,000,000 articles and 500 lines, and
// the start-ups offscreen and on xcb, each with its floors and their ratios. Returns the
// exit status.
int reportInstructions(const QString& cacheFolder);

// What the child under callgrind runs for the scan: warm-up turns, then turns that dump
// "case" and "floor" for one scan of each. Returns the exit status.
int countScanInstructions(qint64 articles, int lines);
