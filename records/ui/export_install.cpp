#include "record_tools.h"

namespace records {

void installExport(TdbForm2&)
{
}

} // namespace records
