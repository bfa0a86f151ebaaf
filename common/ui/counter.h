#pragma once
// The counters of the windows (a customer's number of calls): digits of a
// calculator's display, light on a dark ground, large and set apart enough to
// read at a glance.
class QLCDNumber;

// Gives the counter the house look and a size for its number of digits.
void StyleCounter(QLCDNumber* counter);
