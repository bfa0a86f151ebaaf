#pragma once
// Bringing a database made by an older program to the form this program
// expects, in place, at start-up: every step runs in one transaction with the
// others, and no row is lost. A database of a newer form is refused.
//
// A change to the database's form is made in two places: data/schema.sql
// (which a new database is made from) and a new step in upgrade.cpp (which
// brings an existing one to the same form). A test checks that both agree.
#include "data/fb.h"

#include <QString>

namespace dbupgrade {

// What Upgrade throws: the database was reached but is not of a form this
// program can use, or could not be brought to it; the text says why, in
// Turkish.
class Error : public fb::Error
{
public:
    using fb::Error::Error;
};

// The form of database this program expects.
int ExpectedVersion();

// The form of the attached database; 1 for one made before forms were
// numbered.
int VersionOf(fb::Connection& connection);

// Runs the missing steps and commits them together; does nothing on a database
// of the expected form. Throws dbupgrade::Error (with a Turkish message) for a
// database of a newer form or a step that fails; nothing is changed then.
void Upgrade(fb::Connection& connection);

} // namespace dbupgrade
