#pragma once
// A large shop for measurements: customers with Turkish names, companies,
// mobile and fixed telephones; service calls over twelve years, more in later
// years, on working days, with carried-over calls and their copies; workshop
// requests. The rows are written once and never changed afterwards, so the
// database holds no old row versions; the listing indexes are built at the
// end, and their statistics computed.
namespace fb {
class Connection;
}

struct SyntheticCounts
{
    int customers = 0;
    int calls = 0;
    int requests = 0;
};

// Fills an empty database (made from schema.sql); progress lines go to
// standard output.
void FillSynthetic(fb::Connection& con, const SyntheticCounts& counts, unsigned seed = 7);
