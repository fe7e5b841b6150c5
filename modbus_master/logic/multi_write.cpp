/*
 * Writes one value set per tick to every checked slave. setSlaves() records the addresses and
 * start() resets ValueSetColumn to 1. tick() builds the set from the grid cells and checks it,
 * then sends it and advances ValueSetColumn, wrapping after the last set.
 */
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
    const int sets = toInt(fields.numValues);
    if (sets < 1)
        throw Refusal(QStringLiteral("There is no value set to write: \"Num. Of Values\" is %1.")
                          .arg(sets));
    // The number of sets lowered below the one due while running: start again at the first
    // set, so the set read is one the grid still has.
    const int set = ValueSetColumn > sets ? 1 : ValueSetColumn;
    // Rows the grid lacks keep the values of the last write.
    std::array<qint16, MaxRegisters> values = WriteValues;
    for (int row = 1; row <= fields.rows && row <= MaxRegisters; ++row)
        values[size_t(row - 1)] = qint16(toWord(fields.cell(set, row)));
    const int start = toInt(fields.start);
    const int count = toInt(fields.count);
    checkRequestCount(count);
    checkCount(count);
    // Committed only after every conversion and check has passed, so a refusal leaves WriteValues
    // and ValueSetColumn unchanged.
    WriteValues = values;
    ValueSetColumn = set;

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
    // With 3 sets the columns go 1, 2, 3, 1. When sets drop from 3 to 2 while column 3 is due, set
    // 1 is written and set 2 comes next.
    ValueSetColumn = ValueSetColumn >= sets ? 1 : ValueSetColumn + 1;
    return out;
}

QString MultiWrite::prefill(const RegisterImage& image, int start, int row)
{
    // Computed in 64 bits so a large start cannot overflow; start 5 with row 1 gives position 5.
    const qint64 pos = qint64(start) + row - 1;
    if (pos < 0 || pos >= RegisterImage::BlockSize)
        return {};
    const auto v = image.value(RegisterImage::F03, int(pos));
    return v ? QString::number(*v) : QString();
}

} // namespace pollsim
