#pragma once
#include "core/app_errors.h"

namespace rudo {

// A failed storage operation (open, read, write, compact, delete) with its
// message. Screens show it through the save-error helpers, masked.
class StorageError : public AppError {
public:
    using AppError::AppError;
};

} // namespace rudo
