/* The part of the Windows interface that the filter and the emulated core use, for builds
 * that are not for Windows. The functions are served by the headless dialog manager
 * (libwin32emu), which runs dialogs from a module's resources for a scripted user
 * (win32emu/scripted_user.h).
 *
 * The constants are read by three readers: the C and C++ compilers, and windres, which the
 * native build has preprocess the resource script with the system's preprocessor and this
 * header, RC_INVOKED defined. Everything that is not a plain numeric #define stays out of
 * its sight. */
#ifndef TABULOR_WIN32EMU_WINDOWS_H
#define TABULOR_WIN32EMU_WINDOWS_H

/* ---- window styles ---- */
#define WS_OVERLAPPED 0x00000000
#define WS_POPUP 0x80000000
#define WS_CHILD 0x40000000
#define WS_MINIMIZE 0x20000000
#define WS_VISIBLE 0x10000000
#define WS_DISABLED 0x08000000
#define WS_CLIPSIBLINGS 0x04000000
#define WS_CLIPCHILDREN 0x02000000
#define WS_MAXIMIZE 0x01000000
#define WS_CAPTION 0x00C00000
#define WS_BORDER 0x00800000
#define WS_DLGFRAME 0x00400000
#define WS_VSCROLL 0x00200000
#define WS_HSCROLL 0x00100000
#define WS_SYSMENU 0x00080000
#define WS_THICKFRAME 0x00040000
#define WS_GROUP 0x00020000
#define WS_TABSTOP 0x00010000
#define WS_MINIMIZEBOX 0x00020000
#define WS_MAXIMIZEBOX 0x00010000

#define WS_EX_DLGMODALFRAME 0x00000001
#define WS_EX_TOPMOST 0x00000008
#define WS_EX_TRANSPARENT 0x00000020
#define WS_EX_CLIENTEDGE 0x00000200
#define WS_EX_STATICEDGE 0x00020000

/* ---- dialog styles ---- */
#define DS_ABSALIGN 0x0001
#define DS_SYSMODAL 0x0002
#define DS_3DLOOK 0x0004
#define DS_FIXEDSYS 0x0008
#define DS_NOFAILCREATE 0x0010
#define DS_LOCALEDIT 0x0020
#define DS_SETFONT 0x0040
#define DS_MODALFRAME 0x0080
#define DS_NOIDLEMSG 0x0100
#define DS_SETFOREGROUND 0x0200
#define DS_CONTROL 0x0400
#define DS_CENTER 0x0800
#define DS_CENTERMOUSE 0x1000
#define DS_CONTEXTHELP 0x2000

/* ---- button styles (the low four bits are the button's kind) ---- */
#define BS_PUSHBUTTON 0x0000
#define BS_DEFPUSHBUTTON 0x0001
#define BS_CHECKBOX 0x0002
#define BS_AUTOCHECKBOX 0x0003
#define BS_RADIOBUTTON 0x0004
#define BS_3STATE 0x0005
#define BS_AUTO3STATE 0x0006
#define BS_GROUPBOX 0x0007
#define BS_USERBUTTON 0x0008
#define BS_AUTORADIOBUTTON 0x0009
#define BS_OWNERDRAW 0x000B
#define BS_TYPEMASK 0x000F
#define BS_LEFTTEXT 0x0020
#define BS_NOTIFY 0x4000

/* ---- static styles (the low five bits are the static's kind) ---- */
#define SS_LEFT 0x0000
#define SS_CENTER 0x0001
#define SS_RIGHT 0x0002
#define SS_ICON 0x0003
#define SS_BLACKRECT 0x0004
#define SS_SIMPLE 0x000B
#define SS_LEFTNOWORDWRAP 0x000C
#define SS_BITMAP 0x000E
#define SS_ETCHEDFRAME 0x0012
#define SS_TYPEMASK 0x001F
#define SS_NOPREFIX 0x0080
#define SS_NOTIFY 0x0100
#define SS_CENTERIMAGE 0x0200
#define SS_RIGHTJUST 0x0400
#define SS_REALSIZEIMAGE 0x0800
#define SS_SUNKEN 0x1000

/* ---- edit styles (also the rich-edit control's) ---- */
#define ES_LEFT 0x0000
#define ES_CENTER 0x0001
#define ES_RIGHT 0x0002
#define ES_MULTILINE 0x0004
#define ES_AUTOVSCROLL 0x0040
#define ES_AUTOHSCROLL 0x0080
#define ES_READONLY 0x0800
#define ES_WANTRETURN 0x1000

/* ---- standard control ids ---- */
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

/* ---- languages ---- */
#define LANG_NEUTRAL 0x00
#define LANG_ENGLISH 0x09
#define SUBLANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define SUBLANG_ENGLISH_US 0x01

/* ---- version resource ---- */
#define VS_VERSION_INFO 1
#define VS_FFI_FILEFLAGSMASK 0x0000003F
#define VS_FF_DEBUG 0x00000001
#define VS_FF_PRERELEASE 0x00000002
#define VS_FF_PRIVATEBUILD 0x00000008
#define VOS_UNKNOWN 0x00000000
#define VOS_NT_WINDOWS32 0x00040004
#define VFT_UNKNOWN 0x00000000
#define VFT_APP 0x00000001
#define VFT_DLL 0x00000002
#define VFT2_UNKNOWN 0x00000000

#ifndef RC_INVOKED

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The calling conventions are the platform's own here; on 32-bit Windows they are stdcall. */
#define WINAPI
#define CALLBACK
#define APIENTRY
#define WINUSERAPI __attribute__((visibility("default")))

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

typedef int BOOL;
typedef int INT;
typedef unsigned int UINT;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef char CHAR;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef void* LPVOID;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;

/* Handles are distinct pointer types, so that one kind cannot be passed for another.
 * A module's instance handle is the handle its loader gave it (dlopen's, here). */
typedef struct HWND__* HWND;
typedef struct HINSTANCE__* HINSTANCE;
typedef HINSTANCE HMODULE;

typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);

/* Words of a message parameter, and a first parameter from its two words. */
#ifdef __cplusplus
#define LOWORD(l) (static_cast<WORD>(static_cast<uintptr_t>(l) & 0xFFFFu))
#define HIWORD(l) (static_cast<WORD>((static_cast<uintptr_t>(l) >> 16) & 0xFFFFu))
#define MAKEWPARAM(lo, hi) \
    (static_cast<WPARAM>(static_cast<WORD>(lo)) | (static_cast<WPARAM>(static_cast<WORD>(hi)) << 16))
#else
#define LOWORD(l) ((WORD)(((uintptr_t)(l)) & 0xFFFFu))
#define HIWORD(l) ((WORD)((((uintptr_t)(l)) >> 16) & 0xFFFFu))
#define MAKEWPARAM(lo, hi) ((WPARAM)(WORD)(lo) | ((WPARAM)(WORD)(hi) << 16))
#endif

/* A resource named by number: the number in the low word of a name pointer. */
#ifdef __cplusplus
#define IS_INTRESOURCE(r) ((reinterpret_cast<uintptr_t>(r) >> 16) == 0)
#define MAKEINTRESOURCEA(i) (reinterpret_cast<LPSTR>(static_cast<uintptr_t>(static_cast<WORD>(i))))
#else
#define IS_INTRESOURCE(r) ((((uintptr_t)(r)) >> 16) == 0)
#define MAKEINTRESOURCEA(i) ((LPSTR)((uintptr_t)((WORD)(i))))
#endif
#define MAKEINTRESOURCE MAKEINTRESOURCEA

/* ---- DllMain reasons ---- */
#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

/* ---- messages ---- */
#define WM_NULL 0x0000
#define WM_DESTROY 0x0002
#define WM_SETFOCUS 0x0007
#define WM_CLOSE 0x0010
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_CLICK 0x00F5
#define DM_GETDEFID 0x0400
#define DC_HASDEFID 0x534B

/* ---- notifications and button states ---- */
#define BN_CLICKED 0
#define STN_CLICKED 0
#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001
#define BST_INDETERMINATE 0x0002

/* ---- dialogs ---- */
WINUSERAPI INT_PTR WINAPI DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC dialogProc,
                                          LPARAM initParam);
#define DialogBoxA(instance, templateName, owner, dialogProc) \
    DialogBoxParamA(instance, templateName, owner, dialogProc, 0)
#define DialogBoxParam DialogBoxParamA
#define DialogBox DialogBoxA
WINUSERAPI BOOL WINAPI EndDialog(HWND dialog, INT_PTR result);
WINUSERAPI HWND WINAPI GetDlgItem(HWND dialog, int id);
WINUSERAPI int WINAPI GetDlgCtrlID(HWND control);
WINUSERAPI BOOL WINAPI CheckDlgButton(HWND dialog, int id, UINT check);
WINUSERAPI UINT WINAPI IsDlgButtonChecked(HWND dialog, int id);
WINUSERAPI BOOL WINAPI CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);

/* ---- windows ---- */
WINUSERAPI HWND WINAPI SetFocus(HWND window);
WINUSERAPI HWND WINAPI GetFocus(void);
WINUSERAPI HWND WINAPI GetParent(HWND window);
WINUSERAPI BOOL WINAPI IsWindow(HWND window);
WINUSERAPI BOOL WINAPI IsWindowVisible(HWND window);
WINUSERAPI int WINAPI GetWindowTextA(HWND window, LPSTR buffer, int bufferMax);
#define GetWindowText GetWindowTextA
WINUSERAPI BOOL WINAPI SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
#define SetDlgItemText SetDlgItemTextA
WINUSERAPI LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM first, LPARAM second);
#define SendMessage SendMessageA
WINUSERAPI LRESULT WINAPI SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM first, LPARAM second);
#define SendDlgItemMessage SendDlgItemMessageA

/* ---- resources ---- */
/* Copies string `id` of the module's string table into `buffer`, at most bufferMax - 1
 * characters and a NUL, and returns the characters copied; 0 when there is no such string
 * (the buffer then holds an empty string). Null names the main program. */
WINUSERAPI int WINAPI LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax);
#define LoadString LoadStringA

/* ---- errors ---- */
#define ERROR_SUCCESS 0
#define ERROR_NOT_ENOUGH_MEMORY 8
#define ERROR_INVALID_WINDOW_HANDLE 1400
#define ERROR_RESOURCE_DATA_NOT_FOUND 1812
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814
#define ERROR_CANNOT_FIND_WND_CLASS 1407
#define ERROR_INVALID_PARAMETER 87
WINUSERAPI DWORD WINAPI GetLastError(void);
WINUSERAPI void WINAPI SetLastError(DWORD error);

#ifdef __cplusplus
}
#endif

#endif /* RC_INVOKED */

#endif
