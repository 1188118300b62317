/* stdio.h - C stdio over Darwin's FILE. On Darwin the standard streams are the
 * variables __stdinp, __stdoutp and __stderrp. */
#ifndef _KA_DARWIN_STDIO_H
#define _KA_DARWIN_STDIO_H

#include <stdarg.h>
#include <sys/_types.h>

#ifndef _KA_SIZE_T
#define _KA_SIZE_T
/* Guarded by _KA_SIZE_T so that another header using the same guard does not repeat the typedef. */
typedef __darwin_size_t size_t;
#endif
#include <sys/_null.h>
/* A position is a plain offset here, though portable code treats fpos_t as opaque. */
typedef __darwin_off_t fpos_t;
/* Incomplete here, so callers can only hold FILE pointers. */
typedef struct __sFILE FILE;

#define BUFSIZ 1024
#define EOF (-1)
#define FOPEN_MAX 20
#define FILENAME_MAX 1024
#define L_tmpnam 1024
#define TMP_MAX 308915776
#define SEEK_SET 0
#define SEEK_CUR 1
#define SEEK_END 2
#define _IOFBF 0
#define _IOLBF 1
#define _IONBF 2

__BEGIN_DECLS
extern FILE* __stdinp;
extern FILE* __stdoutp;
extern FILE* __stderrp;
/* Macros over the variables above, so using stdin links against __stdinp. */
#define stdin __stdinp
#define stdout __stdoutp
#define stderr __stderrp

int remove(const char*);
int rename(const char*, const char*);
FILE* tmpfile(void);
char* tmpnam(char*);
int fclose(FILE*);
int fflush(FILE*);
FILE* fopen(const char* __restrict, const char* __restrict);
FILE* freopen(const char* __restrict, const char* __restrict, FILE* __restrict);
FILE* fdopen(int, const char*);
int fileno(FILE*);
void setbuf(FILE* __restrict, char* __restrict);
int setvbuf(FILE* __restrict, char* __restrict, int, size_t);
int fprintf(FILE* __restrict, const char* __restrict, ...);
int fscanf(FILE* __restrict, const char* __restrict, ...);
int printf(const char* __restrict, ...);
int scanf(const char* __restrict, ...);
/* Returns the length the full text needs, without the terminator: writing "hello" with size 4
   stores "hel" and returns 5. A result not below the size means truncation. */
int snprintf(char* __restrict, size_t, const char* __restrict, ...);
int sprintf(char* __restrict, const char* __restrict, ...);
int sscanf(const char* __restrict, const char* __restrict, ...);
/* The v forms consume the va_list; a caller that needs it again must va_copy it first. */
int vfprintf(FILE* __restrict, const char* __restrict, va_list);
int vfscanf(FILE* __restrict, const char* __restrict, va_list);
int vprintf(const char* __restrict, va_list);
int vscanf(const char* __restrict, va_list);
int vsnprintf(char* __restrict, size_t, const char* __restrict, va_list);
int vsprintf(char* __restrict, const char* __restrict, va_list);
int vsscanf(const char* __restrict, const char* __restrict, va_list);
/* Allocates the string it stores, which the caller must free; a negative result means failure. */
int asprintf(char**, const char*, ...);
int vasprintf(char**, const char*, va_list);
/* Returns int so that EOF (-1) stays apart from the byte 0xFF (255); storing the result in a char
   first loses that difference. */
int fgetc(FILE*);
char* fgets(char* __restrict, int, FILE*);
int fputc(int, FILE*);
int fputs(const char* __restrict, FILE* __restrict);
int getc(FILE*);
int getchar(void);
char* gets(char*);
int putc(int, FILE*);
int putchar(int);
int puts(const char*);
int ungetc(int, FILE*);
/* The result counts whole items, not bytes. After a short fread, feof and ferror tell the end of
   the file from an error. */
size_t fread(void* __restrict, size_t, size_t, FILE* __restrict);
size_t fwrite(const void* __restrict, size_t, size_t, FILE* __restrict);
int fgetpos(FILE* __restrict, fpos_t*);
int fseek(FILE*, long, int);
int fsetpos(FILE*, const fpos_t*);
long ftell(FILE*);
int fseeko(FILE*, __darwin_off_t, int);
__darwin_off_t ftello(FILE*);
void rewind(FILE*);
void clearerr(FILE*);
int feof(FILE*);
int ferror(FILE*);
void perror(const char*);
__END_DECLS

#include <xlocale/_stdio.h>

#endif
