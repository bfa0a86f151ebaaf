#pragma once
#include <QString>

namespace fb {
class Connection;
}

// Fills an empty database with a small, realistic Turkish service shop: staff,
// problems, results, a few hundred customers, calls over recent weeks in
// every state (some carried over) and workshop requests.
void FillDemo(fb::Connection& con, unsigned seed = 2008);
