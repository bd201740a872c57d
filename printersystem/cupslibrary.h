// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The CUPS client library, loaded the first time the printer system is asked rather than
// when the program starts, and not at all on a machine where no printer system can answer.
//
// Loading it brings a dozen libraries with it (TLS, Kerberos, DNS-SD), whose start-up costs a
// short run of zanomi-pdf more than a tenth of its time. Nothing links it: the window loads it
// here too, when it chooses its printer at start-up.

#include <cups/cups.h>
#include <cups/ppd.h>

namespace zanomi {

// Every function of the client library the program calls, with CUPS's own signatures: the
// connection and the requests it sends itself, one HTTP exchange at a time, rather than the
// library's calls that ask the default scheduler over connections of their own or retry,
// redirect and ask for passwords on their own (printersystemconnection.h), the job and its document
// (printjob.h), and the options saved for a printer. The PPD functions are
// how CUPS describes a queue's paper sizes and printable areas, and how print dialogs read
// them; CUPS marks them as deprecated without a replacement that gives the same figures.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
struct CupsLibrary
{
    decltype(&::cupsServer) server = nullptr;
    decltype(&::cupsSetServer) setServer = nullptr;
    decltype(&::ippPort) port = nullptr;
    decltype(&::ippSetPort) setPort = nullptr;
    decltype(&::cupsEncryption) encryption = nullptr;
    decltype(&::cupsUser) user = nullptr;
    decltype(&::httpConnect2) connect = nullptr;
    decltype(&::httpSetTimeout) setTimeout = nullptr;
    decltype(&::httpGetFd) socketOf = nullptr;
    decltype(&::httpClose) close = nullptr;
    decltype(&::httpReconnect2) reconnect = nullptr;
    decltype(&::httpClearFields) clearFields = nullptr;
    decltype(&::httpSetField) setField = nullptr;
    decltype(&::httpGetField) getField = nullptr;
    decltype(&::httpSetLength) setLength = nullptr;
    decltype(&::httpPost) post = nullptr;
    decltype(&::httpGet) get = nullptr;
    decltype(&::httpUpdate) update = nullptr;
    decltype(&::httpRead2) read = nullptr;
    decltype(&::httpWrite2) write = nullptr;
    decltype(&::httpFlush) flush = nullptr;
    decltype(&::httpGetState) state = nullptr;
    decltype(&::httpIsEncrypted) isEncrypted = nullptr;
    decltype(&::cupsSetPasswordCB2) setPasswordCallback = nullptr;
    decltype(&::cupsDoAuthentication) doAuthentication = nullptr;
    decltype(&::httpGetAuthString) authString = nullptr;
    decltype(&::httpAssembleURIf) assembleUri = nullptr;
    decltype(&::httpError) httpError = nullptr;
    decltype(&::httpStatus) httpStatusText = nullptr;
    decltype(&::cupsLastError) lastError = nullptr;
    decltype(&::cupsLastErrorString) lastErrorString = nullptr;
    decltype(&::cupsWriteRequestData) writeRequestData = nullptr;
    decltype(&::cupsTempFd) tempFd = nullptr;
    decltype(&::ippNewRequest) ippNewRequest = nullptr;
    decltype(&::ippDelete) ippDelete = nullptr;
    decltype(&::ippNew) ippNew = nullptr;
    decltype(&::ippReadIO) ippReadIO = nullptr;
    decltype(&::ippWrite) ippWrite = nullptr;
    decltype(&::ippSetState) ippSetState = nullptr;
    decltype(&::ippLength) ippLength = nullptr;
    decltype(&::ippAddString) ippAddString = nullptr;
    decltype(&::ippAddStrings) ippAddStrings = nullptr;
    decltype(&::ippAddInteger) ippAddInteger = nullptr;
    decltype(&::ippAddBoolean) ippAddBoolean = nullptr;
    decltype(&::ippFindAttribute) ippFindAttribute = nullptr;
    decltype(&::ippFirstAttribute) ippFirstAttribute = nullptr;
    decltype(&::ippNextAttribute) ippNextAttribute = nullptr;
    decltype(&::ippGetName) ippGetName = nullptr;
    decltype(&::ippGetGroupTag) ippGetGroupTag = nullptr;
    decltype(&::ippGetValueTag) ippGetValueTag = nullptr;
    decltype(&::ippGetString) ippGetString = nullptr;
    decltype(&::ippGetInteger) ippGetInteger = nullptr;
    decltype(&::ippGetBoolean) ippGetBoolean = nullptr;
    decltype(&::ippGetCount) ippGetCount = nullptr;
    decltype(&::ippGetStatusCode) ippGetStatusCode = nullptr;
    decltype(&::ippErrorString) ippErrorString = nullptr;
    decltype(&::cupsParseOptions) parseOptions = nullptr;
    decltype(&::cupsAddOption) addOption = nullptr;
    decltype(&::cupsEncodeOptions2) encodeOptions = nullptr;
    decltype(&::cupsFreeOptions) freeOptions = nullptr;
    decltype(&::ppdOpenFile) ppdOpenFile = nullptr;
    decltype(&::ppdClose) ppdClose = nullptr;
    decltype(&::ppdMarkDefaults) ppdMarkDefaults = nullptr;
    decltype(&::cupsMarkOptions) markOptions = nullptr;
    decltype(&::ppdLocalize) ppdLocalize = nullptr;
    decltype(&::ppdFindOption) ppdFindOption = nullptr;
    decltype(&::ppdPageSize) ppdPageSize = nullptr;
};
#pragma GCC diagnostic pop

// The library, loaded on the first call that finds a printer system that may answer; null
// when there is none or the library cannot be loaded, which counts as a machine without a
// printer system (asked again on the next call).
const CupsLibrary *cupsLibrary();

} // namespace zanomi
