/*
 * Defines the hand-over strings, each empty until a window sets it.
 */
#include "common/core/handover.h"

QString ChosenCustomerId;
QString NewCustomerRequest;
QString NewStaffRequest;
QString NewProblemRequest;
QString ChosenRequestId;
QString QuietCheck;
QString CarryOverBaseDate;
QString CarryOverDateText;
