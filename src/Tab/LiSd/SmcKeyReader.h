#pragma once

#include "Tab/LiSd/SmcParamBlock.h"

class SmcTransport;

// The controller's commands over one transport. Every answer is a kernel return code, 0 on
// success. The caller opens the transport before and closes it after (SMCOpen, SMCClose).
namespace SmcKeyReader {

constexpr uint32_t kStructureSelector = 2;

uint32_t SMCOpen(SmcTransport& smc);
void SMCClose(SmcTransport& smc);
// One call with the structure selector; a non-zero result byte in the answer fails as a general
// error. out holds the answer's fields.
uint32_t SMCCall(SmcTransport& smc, const SMCParamBlock& in, SMCParamBlock& out);
// The key's information (command 9), then its bytes (command 5 with the size). Only a read that
// succeeds fills value whole: after a failed second command it holds the size, type and
// attributes, not the key or the bytes.
uint32_t SMCReadKey(SmcTransport& smc, uint32_t key, SMCKeyValue& value);
// "#KEY" as "ui32"; count is left as the caller set it when the read fails or the type differs.
uint32_t SMCReadKeysCount(SmcTransport& smc, uint32_t& count);
// The key at an index of the controller's table (command 8), then that key read.
uint32_t SMCReadKeyAtIndex(SmcTransport& smc, uint32_t index, SMCKeyValue& value);

} // namespace SmcKeyReader
