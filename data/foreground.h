#pragma once
// Work the user is waiting for goes before long reads in the background: a
// change told by another workstation claims the foreground from the moment
// its notification arrives until this workstation has shown it, and a long
// background read (a search's copy of a table) pauses between its pieces
// while a claim stands. A claim that is never released lapses by itself.
#include <QtGlobal>

namespace fb::foreground {

// Any thread: the foreground is wanted now. Answers the claim's number.
quint64 Claim();
// Any thread: the work of claim `claim` (and of every one before it) is
// done; a later claim still stands.
void Release(quint64 claim);
// The window's thread: releases the claims made so far once the events
// already waiting (the repaint of what changed among them) are handled.
void ReleaseWhenShown();
// Any thread: a claim stands (not released, not lapsed).
bool Standing();
// Background threads, between pieces of a long read: waits while a claim
// stands.
void Yield();

} // namespace fb::foreground
