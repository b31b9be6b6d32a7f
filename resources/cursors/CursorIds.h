#pragma once

// Cursor resources of the drawing library; the pictures are the XPM files
// beside this header.

constexpr unsigned IDC_KVO_MOVE = 212;
constexpr unsigned IDC_KVO_ELLIPSE = 213;
constexpr unsigned IDC_KVO_ARC = 215;
constexpr unsigned IDC_KVO_ROUNDRECT = 218;
constexpr unsigned IDC_KVO_INSERTVERTEX = 220;
constexpr unsigned IDC_KVO_VERTEX = 221;
constexpr unsigned IDC_KVO_POLYLINE = 222;
constexpr unsigned IDC_KVO_COPY = 332;
constexpr unsigned IDC_KVO_DROP = 462;
constexpr unsigned IDC_KVO_ROTATE = 1021;
constexpr unsigned IDC_KVO_RECT = 1027;
constexpr unsigned IDC_KVO_ZOOMOUT = 1029;
constexpr unsigned IDC_KVO_ZOOMIN = 1031;
constexpr unsigned IDC_KVO_VERTEXADD = 1033;
