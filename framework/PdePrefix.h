// The framework is compiled once into each plug-in, inside a namespace named by that plug-in's
// class-name prefix (com_zentro_print_pde_ZentroFCHueGuard_, com_zentro_print_pde_ZentroFCJobType_).
// Two plug-ins loaded into one print dialog therefore never share a class, a function or a static
// cache of the framework. The prefix comes from zt_add_pde_framework() in framework/CMakeLists.txt.
#pragma once

#ifndef ZT_PDE_PREFIX
#error "ZT_PDE_PREFIX is not set: add the framework to the target with zt_add_pde_framework()"
#endif

#define ZT_PDE_STRINGIFY_(x) #x
#define ZT_PDE_STRINGIFY(x) ZT_PDE_STRINGIFY_(x)

// The prefix as a string literal, and a full prefixed class name: ZT_PDE_CLASS_NAME("BasicPdeView").
#define ZT_PDE_PREFIX_STRING ZT_PDE_STRINGIFY(ZT_PDE_PREFIX)
#define ZT_PDE_CLASS_NAME(name) ZT_PDE_PREFIX_STRING name

// The plug-in's own namespace, under a name that is the same in every plug-in's sources.
namespace ZT_PDE_PREFIX {}
namespace ztpde = ZT_PDE_PREFIX;
