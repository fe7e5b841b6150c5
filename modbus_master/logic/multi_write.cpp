#include "multi_write.h"

#include <span>

namespace pollsim {

void MultiWrite::setSlaves(const std::vector<int>& checkedIndexes)
{
    WriteSlaves.clear();
    for (int index : checkedIndexes)
        WriteSlaves.push_back(qint16(index + 1));
    WriteSlaveCount = qint32(WriteSlaves.size());
}

void MultiWrite::checkCount(int count)
{
    if (count > MaxRegisters)
        throw Refusal(
            QStringLiteral("At most %1 registers can be written at once.").arg(MaxRegisters));
}

void MultiWrite::checkValueSets(int sets)
{
    if (sets > MaxValueSets)
        throw Refusal(QStringLiteral("At most %1 value sets can be prepared.").arg(MaxValueSets));
}

MultiWrite::Outcome MultiWrite::tick(MasterControl& control, const Fields& fields)
{
    std::array<qint16, MaxRegisters> values = WriteValues;
    for (int i = 0; i < fields.values.size() && i < MaxRegisters; ++i)
        values[size_t(i)] = qint16(toWord(fields.values[i]));
    const int start = toInt(fields.start);
    const int count = toInt(fields.count);
    const int sets = toInt(fields.numValues);
    checkCount(count);
    WriteValues = values;

    Outcome out;
    if (!control.PortOpen())
        control.setPortOpen(true);
    for (int i = 0; i < WriteSlaveCount && size_t(i) < WriteSlaves.size(); ++i) {
        control.MbPresetMultipleRegs(WriteSlaves[size_t(i)], start, count,
                                     std::span<const qint16>(WriteValues));
        ++out.written;
        out.lastError = control.LastErrorNumber();
        out.lastText = control.LastErrorString();
    }
    // A count lowered below the set being written while running starts again at the first set
    // instead of running past the grid.
    if (ValueSetColumn >= sets)
        ValueSetColumn = 1;
    else
        ++ValueSetColumn;
    return out;
}

QString MultiWrite::prefill(const RegisterImage& image, int start, int row)
{
    const qint64 pos = qint64(start) + row - 1;
    if (pos < 0 || pos >= RegisterImage::BlockSize)
        return {};
    const auto v = image.value(RegisterImage::F03, int(pos));
    return v ? QString::number(*v) : QString();
}

} // namespace pollsim
