#pragma once
// The values windows hand to each other: set by one window before another is
// shown, or read after it returns. Nothing else passes between windows.
#include <QString>

// The customer search's choice: the chosen customer's OTOMATIK, empty when
// none was chosen.
extern QString ChosenCustomerId;
// Asks the customer card to start a new customer (with a preset code unless
// it is "SERVİS").
extern QString NewCustomerRequest;
// Ask the staff and problem lists to start a new row when shown.
extern QString NewStaffRequest;
extern QString NewProblemRequest;
// The request search's choice.
extern QString ChosenRequestId;
// The carry-over values.
extern QString QuietCheck;
extern QString CarryOverBaseDate;
extern QString CarryOverDateText;
