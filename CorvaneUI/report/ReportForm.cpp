#include "CorvaneUI/report/ReportForm.h"

namespace corvane::ui {

ReportForm::ReportForm() = default;

} // namespace corvane::ui
