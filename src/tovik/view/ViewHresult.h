#pragma once

// Result codes of the views' members, with the values the containers test.

#include <cstdint>

typedef int32_t HRESULT;

#ifndef S_OK
#define S_OK ((HRESULT)0)
#endif
#ifndef S_FALSE
#define S_FALSE ((HRESULT)1)
#endif
#ifndef E_FAIL
#define E_FAIL ((HRESULT)0x80004005)
#endif
#ifndef E_INVALIDARG
#define E_INVALIDARG ((HRESULT)0x80070057)
#endif
#ifndef E_POINTER
#define E_POINTER ((HRESULT)0x80004003)
#endif
#ifndef VARIANT_TRUE
#define VARIANT_TRUE ((short)-1)
#endif
#ifndef VARIANT_FALSE
#define VARIANT_FALSE ((short)0)
#endif
