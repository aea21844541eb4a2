// Export marker for the host library's public interface. The host is a shared
// library; plug-ins are built with hidden visibility, so every host symbol they
// call must be marked default here.
#pragma once

#define HY_API __attribute__((visibility("default")))
