#pragma once

// Kind words of the graphic objects: one bit per class in an object's
// ancestry. The word opens every object record and tells the factory what to
// make; code tests single bits to learn what an object is.

#include "platform/base/Types.h"

constexpr DWORD KVO_KIND_OBJECT_BIT = 0x1;
constexpr DWORD KVO_KIND_RECT_BIT = 0x2;
constexpr DWORD KVO_KIND_POLYGON_BIT = 0x4;
constexpr DWORD KVO_KIND_PAPER_BIT = 0x8;
constexpr DWORD KVO_KIND_HANDLE_BIT = 0x10;
constexpr DWORD KVO_KIND_SIMPLE_RECT_BIT = 0x20;
constexpr DWORD KVO_KIND_GROUP_BIT = 0x40;
constexpr DWORD KVO_KIND_OLE_BIT = 0x80;
constexpr DWORD KVO_KIND_PICTURE_BIT = 0x100;
constexpr DWORD KVO_KIND_CANVAS_BIT = 0x200;
constexpr DWORD KVO_KIND_TEXT_BIT = 0x400;
constexpr DWORD KVO_KIND_ROUND_RECT_BIT = 0x800;
constexpr DWORD KVO_KIND_ELLIPSE_BIT = 0x1000;
constexpr DWORD KVO_KIND_CHORD_BIT = 0x2000;
constexpr DWORD KVO_KIND_PIE_BIT = 0x4000;
constexpr DWORD KVO_KIND_ARC_BIT = 0x8000;
constexpr DWORD KVO_KIND_FRAME_SHAPE_BIT = 0x10000;
constexpr DWORD KVO_KIND_LINE_TEXT_BIT = 0x40000;
constexpr DWORD KVO_KIND_BALLOON_BIT = 0x80000;
constexpr DWORD KVO_KIND_BANNER_BIT = 0x100000;
constexpr DWORD KVO_KIND_SYMBOL_BIT = 0x200000;
constexpr DWORD KVO_KIND_FLOOR_PLAN_BIT = 0x400000;

// Whole words of the classes.
constexpr DWORD KVO_KIND_RECT = 0x3;
constexpr DWORD KVO_KIND_SIMPLE_RECT = 0x23;
constexpr DWORD KVO_KIND_POLYGON = 0x5;
constexpr DWORD KVO_KIND_GROUP = 0x43;
constexpr DWORD KVO_KIND_PAPER = 0x4B;
constexpr DWORD KVO_KIND_CANVAS = 0x243;
constexpr DWORD KVO_KIND_TEXT = 0x403;
constexpr DWORD KVO_KIND_BANNER = 0x100003;
// A slot of a group that holds nothing: skipped when read.
constexpr DWORD KVO_KIND_PLACEHOLDER = 0x10000;
