// The draws of the sampled classification of node values: the index a draw
// picks, and the process-wide pseudo-random generator.
#pragma once

#include <cstdint>

class CElement;

// The value index that the draw r (0 to 32767) picks among n values:
// r x n / 32767 in wide integers, the index n (r = 32767) becoming 0.
int64_t sampleIndex(int32_t r, int64_t n);

// The next number of the generator, 0 to 32767. One generator per thread
// (the post-passes of an analysis run on the thread that called process):
// it starts from a fixed state and is never reseeded; its sequence
// continues across the nodes of an input.
int32_t nextRandom();
// Puts the calling thread's generator back to its starting state. The batch
// driver does so before every input, so that a report depends on its
// document alone.
void resetRandom();

// The post-pass of the value kinds: every node of the subtree gets the kind
// its first, last and sampled values vote for.
void classifyValues(CElement* element);
