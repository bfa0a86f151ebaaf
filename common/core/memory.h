#pragma once
// How the program takes memory from the system.

// Large blocks (a search's copy of a large table: tens of megabytes in a few
// vectors that grow by doubling) come straight from the system and go back
// to it when freed, instead of being kept by the allocator for later: the
// program's memory drops back when such a window closes. Called once, at
// start-up.
void ReturnLargeBlocksToTheSystem();
