#include "record_tools.h"

namespace records {

void installImport(TdbForm2&)
{
}

} // namespace records
