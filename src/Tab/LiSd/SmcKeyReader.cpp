/*
 * Exchanges parameter blocks with the controller through a transport that the caller has opened.
 * Every read ends in SMCCall, which packs a block, sends it and unpacks the answer. Reading by
 * index first asks which key sits there, then reads that key as usual, and the first failing step
 * ends the read with its code.
 */
#include "Tab/LiSd/SmcKeyReader.h"

#include "Platform/SmcTransport.h"

#include <QtEndian>

namespace SmcKeyReader {

uint32_t SMCOpen(SmcTransport& smc) { return smc.open(); }

void SMCClose(SmcTransport& smc) { smc.close(); }

uint32_t SMCCall(SmcTransport& smc, const SMCParamBlock& in, SMCParamBlock& out)
{
    const auto input = in.pack();
    std::array<uint8_t, SMCParamBlock::kSize> output{};
    const uint32_t code = smc.call(kStructureSelector, input.data(), output.data());
    out = SMCParamBlock::unpack(output.data());
    // out is already overwritten here, even on failure, and the transport's own code wins over the
    // result byte.
    if (code != 0)
        return code;
    if (out.result != 0)
        return SmcTransport::kError;
    return 0;
}

uint32_t SMCReadKey(SmcTransport& smc, uint32_t key, SMCKeyValue& value)
{
    SMCParamBlock in;
    SMCParamBlock out;
    in.key = key;
    in.command = SMCParamBlock::kReadKeyInfo;
    if (const uint32_t code = SMCCall(smc, in, out))
        return code;
    value.dataSize = out.dataSize;
    value.dataType = out.dataType;
    value.dataAttributes = out.dataAttributes;

    // in still holds the key; the second command also needs the size just reported.
    in.dataSize = value.dataSize;
    in.command = SMCParamBlock::kReadBytes;
    if (const uint32_t code = SMCCall(smc, in, out))
        return code;
    value.key = key;
    value.bytes = out.bytes;
    return 0;
}

uint32_t SMCReadKeysCount(SmcTransport& smc, uint32_t& count)
{
    SMCKeyValue value;
    const uint32_t code = SMCReadKey(smc, smcKeyOfText(QStringLiteral("#KEY")), value);
    // A differing type still returns 0, so the caller must preset count. Bytes 00 00 01 02 give
    // 258.
    if (code == 0 && value.dataType == smcKeyOfText(QStringLiteral("ui32")))
        count = qFromBigEndian<uint32_t>(value.bytes.data());
    return code;
}

uint32_t SMCReadKeyAtIndex(SmcTransport& smc, uint32_t index, SMCKeyValue& value)
{
    SMCParamBlock in;
    SMCParamBlock out;
    in.index = index;
    in.command = SMCParamBlock::kReadIndex;
    if (const uint32_t code = SMCCall(smc, in, out))
        return code;
    return SMCReadKey(smc, out.key, value);
}

} // namespace SmcKeyReader
