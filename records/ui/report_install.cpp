#include "record_tools.h"

namespace records {

void installReport(TdbForm2&)
{
}

} // namespace records
