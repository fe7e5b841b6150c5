#include "record_tools.h"

namespace records {

void installDownload(TdbForm2&)
{
}

} // namespace records
