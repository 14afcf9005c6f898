#pragma once

// The SQLSTATE codes the server store tells its failures apart by.
inline constexpr const char* kCannotConnect = "08001";
inline constexpr const char* kConnectionLost = "08006";
// Bytes that are not UTF-8, or a NUL, in a text.
inline constexpr const char* kNotInRepertoire = "22021";
// A transaction a failed statement in it undid, as a commit reports it.
inline constexpr const char* kTransactionFailed = "25P02";
// A lock not granted within lock_timeout.
inline constexpr const char* kLockNotAvailable = "55P03";
// A statement canceled, as statement_timeout cancels it.
inline constexpr const char* kCanceled = "57014";
