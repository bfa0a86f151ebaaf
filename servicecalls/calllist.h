#pragma once
// The service calls as the printed lists read them: every field of the call
// by its name, and the readable forms of its coded columns.
#include "common/report/reportengine.h"

// What a call list offers besides the call's fields:
//   TARIH_YAZI             the date TARIH in words ("5 Mart 2024 Salı")
//   DURUM_ADI, DURUM_RENK  the state's caption and its list colour ("#fce6d8";
//                          empty for a waiting call), from common/core/codes.h
QList<ReportDerivedColumn> CallListColumns();

// The rows of a dataset of calls (the day's list, a query over SERVIS) as the
// report section of that name.
ReportDataSet CallListData(const QString& name, TDataSet* calls);

// The variables of a day's list: TARIH_YAZI, the day in words, so that the
// list of a day without calls still shows its date.
ReportVariables CallListVariables(const QDate& day);
